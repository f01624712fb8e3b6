// tint program: not written yet
