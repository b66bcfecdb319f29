// The credit card's "valid until" entry read by its places: a month 01-12 and a year, or nothing.
#include "records/address/core/card_validity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(CardValidity, TakesAMonthAndAYearOrNothingAndRefusesTheRest)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"1299", "1299"}, {"0100", "0100"}, {"0527", "0527"}, {"    ", ""},   {"", ""},
        {"1399", std::nullopt}, {"0000", std::nullopt}, {"0099", std::nullopt}, {"1   ", std::nullopt},
        {"1 99", std::nullopt}, {"12 9", std::nullopt}, {"  99", std::nullopt}, {"12  ", std::nullopt},
        {"129", std::nullopt},  {"12/99", std::nullopt},
    };
    for (const auto& [places, stored] : cases)
        EXPECT_EQ(addresscore::CardValidityFromPlaces(places), stored) << '"' << places << '"';
}

}  // namespace
