/*
 * Reads both coordinates into locals and assigns the position in one step, once both have passed.
 */
#include "nmea/fixposition.h"

#include <string>

#include "geo/position.h"
#include "nmea/tokenizer.h"

void ReadFixPosition(const CNMEATokenizer& t, int first, CPosition& position)
{
    double latitude = 0.0, longitude = 0.0;
    bool haveLatitude = t.GetDouble(first, latitude) == 1;
    bool haveLongitude = t.GetDouble(first + 2, longitude) == 1;
    if (!haveLatitude || !haveLongitude || !CPosition::IsNMEANumber(latitude) ||
        !CPosition::IsNMEANumber(longitude))
        return;
    // The constructor takes longitude first, the reverse of the order in the sentence.
    position = CPosition(longitude, t.GetField(first + 3), latitude, t.GetField(first + 1));
}
