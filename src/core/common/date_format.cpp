/*
 * Formats a Date through ICU by treating it as midnight GMT, with a calendar in the same zone.
 */
#include "core/common/date_format.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "core/common/errors.h"

namespace tavrel {

std::string FormatDate(Date date, std::string_view pattern, std::string_view localeName) {
    icu::Locale locale = localeName.empty() ? icu::Locale::getDefault()
                                            : icu::Locale::createFromName(std::string(localeName).c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(),
                                                                               static_cast<std::int32_t>(pattern.size()))),
                                 locale, status);
    // The calendar must be in GMT like the value formatted below; a zone west of it would print
    // the previous day. ICU calls do nothing once status holds a failure, so one check covers the
    // pattern too.
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    if (U_FAILURE(status)) throw ArgumentError("The date pattern cannot be used.");
    // Without this ICU switches to the Julian calendar before 1582.
    calendar->setGregorianChange(U_DATE_MIN, status);
    // The format takes ownership here, hence the release.
    format.adoptCalendar(calendar.release());
    if (U_FAILURE(status)) throw ArgumentError("The date pattern cannot be used.");

    auto days = static_cast<double>(date.ToSysDays().time_since_epoch().count());
    icu::UnicodeString text;
    // ICU takes milliseconds since 1970: 1970-01-02 is day 1, or 86,400,000.
    format.format(days * 86'400'000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace tavrel
