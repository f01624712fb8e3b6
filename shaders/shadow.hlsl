// shadow program: not written yet
