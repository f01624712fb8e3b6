// overlay program: not written yet
