// blur program: not written yet
