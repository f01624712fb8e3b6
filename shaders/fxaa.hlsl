// fxaa program: not written yet
