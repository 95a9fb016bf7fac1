// The shared library's own translation unit; everything it exports comes
// from the archive linked in whole and is listed in exports.map.
