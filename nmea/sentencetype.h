// What ParseLine reports about the line it was given.
#pragma once

enum SentenceType : int {
    ST_INVALID = -1, // no '$', nothing after it, no field, checksum mismatch, or an unknown tag
    ST_GGA = 0,
    ST_GSA = 1,
    ST_GSV = 2,
    ST_RMC = 3,
    ST_VTG = 4,
};
