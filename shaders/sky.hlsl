// sky program: not written yet
