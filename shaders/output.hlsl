// output program: not written yet
