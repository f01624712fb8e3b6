// brdf_lut program: not written yet
