// The fields of every sentence object, listed once, for whatever needs all of them by name: the
// companion's JSON, the fuzzer's before/after snapshots, the tests' state printer.
//
//   VisitFields(parser.m_gga, [](std::string_view name, const auto& value) { ... });
//
// VisitFields(object, v) calls v(name, value) once per field, in declaration order, with the
// member's own name ("m_dHDOP") and a const reference to it. A value is one of
//   std::string, int, bool, double, std::size_t, CPRNSet (ascending numbers), GnssSystem (an enum: it
//   reads as an int),
//   an array T[N] of any of these, a std::vector<T> of them (the sky's satellites),
//   an object with a description of its own below (HasFields<T>): CPosition, CSatellite,
//   CDOPWindow, CDateTime, CSkySatellite; a walker goes into it with VisitFields again.
// The parser's CSky (m_sky) has a description too, though it is no sentence object: the state
// printer and the fuzzer's snapshots take it; the companion writes it as its "satellites".
// A walker overloads on these; one that wants a nested object in a form of its own (a date as
// text) overloads on that type.
//
// ADDING A FIELD to a sentence object: add one v(...) line to its description here, in member
// order. That is the only edit; the JSON, the snapshots and the printer follow. (A value of a kind
// not listed above needs an overload in each walker; the build names them.)
// tests/nmea/fields_test.cpp holds each description against its object's layout.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "geo/position.h"
#include "nmea/datetime.h"
#include "nmea/ggasentence.h"
#include "nmea/gsasentence.h"
#include "nmea/gsvsentence.h"
#include "nmea/rmcsentence.h"
#include "nmea/sky.h"
#include "nmea/vtgsentence.h"

// ---- the records the sentence objects hold

template <typename V>
void VisitFields(const CPosition& p, V&& v)
{
    v("m_dLatitude", p.m_dLatitude);
    v("m_dLongitude", p.m_dLongitude);
    v("m_dAltitude", p.m_dAltitude);
}

template <typename V>
void VisitFields(const CDateTime& t, V&& v)
{
    v("m_nYear", t.m_nYear);
    v("m_nMonth", t.m_nMonth);
    v("m_nDay", t.m_nDay);
    v("m_nHour", t.m_nHour);
    v("m_nMinute", t.m_nMinute);
    v("m_nSecond", t.m_nSecond);
}

template <typename V>
void VisitFields(const CSatellite& s, V&& v)
{
    v("m_nPRN", s.m_nPRN);
    v("m_nElevation", s.m_nElevation);
    v("m_nAzimuth", s.m_nAzimuth);
    v("m_nSNR", s.m_nSNR);
}

template <typename V>
void VisitFields(const CSkySatellite& s, V&& v)
{
    v("m_nSystem", s.m_nSystem);
    v("m_nPRN", s.m_nPRN);
    v("m_nElevation", s.m_nElevation);
    v("m_nAzimuth", s.m_nAzimuth);
    v("m_nSNR", s.m_nSNR);
    v("m_bUsed", s.m_bUsed);
}

// The samples by their number and sum: all that the average is made of. Named after the
// accessors, as the members are private.
template <typename V>
void VisitFields(const CDOPWindow& w, V&& v)
{
    v("Count()", w.Count());
    v("Sum()", w.Sum());
}

// ---- the sentence objects

template <typename V>
void VisitFields(const CGGASentence& s, V&& v)
{
    v("m_strTime", s.m_strTime);
    v("m_nQuality", s.m_nQuality);
    v("m_nSatsUsed", s.m_nSatsUsed);
    v("m_dHDOP", s.m_dHDOP);
    v("m_dAltitude", s.m_dAltitude);
    v("m_dGeoidSep", s.m_dGeoidSep);
    v("m_dDGPSAge", s.m_dDGPSAge);
    v("m_nDGPSStation", s.m_nDGPSStation);
    v("m_position", s.m_position);
}

template <typename V>
void VisitFields(const CGSASentence& s, V&& v)
{
    v("m_strMode", s.m_strMode);
    v("m_nFixType", s.m_nFixType);
    v("m_anPRN", s.m_anPRN);
    v("m_usedPRNs", s.m_usedPRNs);
    v("m_dPDOP", s.m_dPDOP);
    v("m_dHDOP", s.m_dHDOP);
    v("m_dVDOP", s.m_dVDOP);
    v("m_pdopWindow", s.m_pdopWindow);
    v("m_hdopWindow", s.m_hdopWindow);
    v("m_vdopWindow", s.m_vdopWindow);
}

template <typename V>
void VisitFields(const CGSVSentence& s, V&& v)
{
    v("m_nMsgCount", s.m_nMsgCount);
    v("m_nMsgNumber", s.m_nMsgNumber);
    v("m_bMore", s.m_bMore);
    v("m_nInView", s.m_nInView);
    v("m_sats", s.m_sats);
}

template <typename V>
void VisitFields(const CRMCSentence& s, V&& v)
{
    v("m_strTime", s.m_strTime);
    v("m_strStatus", s.m_strStatus);
    v("m_dSpeedKnots", s.m_dSpeedKnots);
    v("m_dCourse", s.m_dCourse);
    v("m_strDate", s.m_strDate);
    v("m_dMagVar", s.m_dMagVar);
    v("m_strMagVarDir", s.m_strMagVarDir);
    v("m_dSpeedKmh", s.m_dSpeedKmh);
    v("m_dSecondsOfDay", s.m_dSecondsOfDay);
    v("m_time", s.m_time);
    v("m_position", s.m_position);
}

// VTG lines are only counted: the object holds nothing.
template <typename V>
void VisitFields(const CVTGSentence&, V&&)
{
}

// ---- the sky of every satellite system

template <typename V>
void VisitFields(const CSky& s, V&& v)
{
    v("m_satellites", s.m_satellites);
    v("m_nInView", s.m_nInView);
    v("m_nUsed", s.m_nUsed);
}

// ---- for walkers

namespace fields_detail {
struct AnyField {
    template <typename T>
    void operator()(std::string_view, const T&) const
    {
    }
};
} // namespace fields_detail

// T has a description above: a walker descends into it rather than taking it as one value.
template <typename T>
concept HasFields = requires(const T& object)
{
    VisitFields(object, fields_detail::AnyField{});
};
