// pbr program: not written yet
