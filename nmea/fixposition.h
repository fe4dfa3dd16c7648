// The four position fields shared by GGA and RMC: latitude number, N/S, longitude number, E/W.
#pragma once

class CNMEATokenizer;
class CPosition;

// Reads the fields first .. first+3 into position. When either number is empty or not a number
// (a receiver without a fix sends empty fields; 1e300 is no usable ddmm.mmmm either) the position
// keeps its previous value, both coordinates, so that no made-up 0/0 position appears.
void ReadFixPosition(const CNMEATokenizer& tokenizer, int first, CPosition& position);
