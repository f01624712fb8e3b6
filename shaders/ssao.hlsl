// ssao program: not written yet
