// a folder that is no area of the map
