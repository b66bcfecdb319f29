// The language order of texts over ICU's collators, and its SQL collation.
#include "platform/data/text_collation.h"

#include "platform/win/system_language.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <atomic>
#include <climits>

namespace data {
namespace {

// The chosen language; 0 until a program chooses one.
std::atomic<int> chosenLanguage{0};

UCollator* openCollator(const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

// One collator per language, made at the first comparison and kept for the process's life.
// ICU's collators compare from several threads at once without a lock.
const UCollator* collatorFor(int language)
{
    static UCollator* const german = openCollator("de");
    static UCollator* const english = openCollator("en");
    return language == win::kGermanLanguage ? german : english;
}

int currentLanguage()
{
    const int chosen = chosenLanguage.load(std::memory_order_relaxed);
    if (chosen != 0)
        return chosen;
    static const int system = win::systemPrimaryLanguage();
    return system;
}

int32_t lengthOf(std::size_t size) { return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size); }

int compareCollated(void*, int sizeA, const void* a, int sizeB, const void* b)
{
    return CompareTexts(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(sizeA)),
                        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(sizeB)));
}

}  // namespace

void SetTextCollationLanguage(int primaryLanguage)
{
    chosenLanguage.store(primaryLanguage == win::kGermanLanguage ? win::kGermanLanguage : win::kEnglishLanguage,
                         std::memory_order_relaxed);
}

int GetTextCollationLanguage() { return currentLanguage(); }

int CompareTexts(std::string_view a, std::string_view b)
{
    if (const UCollator* collator = collatorFor(currentLanguage())) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            ucol_strcollUTF8(collator, a.data(), lengthOf(a.size()), b.data(), lengthOf(b.size()), &status);
        if (U_SUCCESS(status) && (result != UCOL_EQUAL || a == b))
            return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
    }
    // Without a collator, and between texts the language holds equal (two spellings of the
    // same letters), the bytes decide, so a sort never depends on where the rows came from.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

bool registerTextCollation(sqlite3* db)
{
    return db && sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, compareCollated, nullptr) ==
                     SQLITE_OK;
}

}  // namespace data
