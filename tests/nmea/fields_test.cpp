// The field descriptions are what the companion's JSON, the fuzzer's snapshots and the state
// printer of these tests walk: a member missing from one of them is missing from all three.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

#include "nmea/fields.h"

namespace {

// Where the described fields lie in the object, as offsets, in the order they were visited.
template <typename T>
class CLayoutCheck {
public:
    explicit CLayoutCheck(const T& object)
        : m_base(reinterpret_cast<std::uintptr_t>(&object)),
          m_end(std::is_polymorphic_v<T> ? sizeof(CNMEASentence) : 0)
    {
    }

    template <typename F>
    void operator()(std::string_view name, const F& field)
    {
        const std::string where(name);
        EXPECT_EQ(name.substr(0, 2), "m_") << where << ": keys are member names";
        EXPECT_TRUE(m_names.insert(std::string(name)).second) << where << " twice";
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&field);
        ASSERT_GE(address, m_base + m_end) << where << ": out of order, twice or not a member";
        ASSERT_LE(address + sizeof(F), m_base + sizeof(T)) << where << ": not a member";
        // Only padding may lie between two described fields, and padding is shorter than the
        // alignment of what follows it.
        EXPECT_LT(address - m_base - m_end, alignof(F)) << "a member before " << where << " is not described";
        m_end = address - m_base + sizeof(F);
    }

    void CheckTail() const
    {
        EXPECT_LT(sizeof(T) - m_end, alignof(T)) << "a member after the last is not described";
    }

private:
    std::uintptr_t m_base;
    std::size_t m_end; // offset just past the last field seen
    std::set<std::string> m_names;
};

template <typename T>
void ExpectDescribesEveryMember(const T& object, const char* type)
{
    SCOPED_TRACE(type);
    CLayoutCheck<T> check(object);
    VisitFields(object, check);
    check.CheckTail();
}

} // namespace

// Each description lists the members of its object in declaration order, each once, under its own
// name, and leaves out none that the layout shows (a member small enough to hide in padding, such
// as an int before a double, escapes this; the order check still catches a reordering).
TEST(Fields, EachDescriptionCoversItsObjectInMemberOrder)
{
    ExpectDescribesEveryMember(CGGASentence(), "CGGASentence");
    ExpectDescribesEveryMember(CGSASentence(), "CGSASentence");
    ExpectDescribesEveryMember(CGSVSentence(), "CGSVSentence");
    ExpectDescribesEveryMember(CRMCSentence(), "CRMCSentence");
    ExpectDescribesEveryMember(CVTGSentence(), "CVTGSentence");
    ExpectDescribesEveryMember(CPosition(), "CPosition");
    ExpectDescribesEveryMember(CSatellite(), "CSatellite");
    ExpectDescribesEveryMember(CDateTime(), "CDateTime");
    ExpectDescribesEveryMember(CSky(), "CSky");
    ExpectDescribesEveryMember(CSkySatellite(), "CSkySatellite");
}
