// How a position is written for the user.
#pragma once

// Stored in settings as its number; any int is a valid value of the type, and operations given
// a value outside 1..4 leave their output alone.
enum CoordFormat : int {
    CF_DD_DDDDDD = 1, // decimal degrees
    CF_DDMM_MMMM = 2, // whole degrees, decimal minutes
    CF_DDMMSS_SS = 3, // whole degrees, whole minutes, decimal seconds
    CF_UTM = 4,       // zone, easting, northing
};
