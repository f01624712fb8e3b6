// dof program: not written yet
