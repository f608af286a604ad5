/*
 * Converts id lists to and from one separated text. Encoding is strict and decoding tolerant, so a
 * text with unreadable parts loses them once it is decoded and stored again.
 */
#include "core/storage/text/guid_list_text.h"

#include <string>

#include "core/common/errors.h"
#include "core/common/text_forms.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {

Text EncodeGuidList(const List<Guid>& ids) {
    if (ids.IsNull()) throw ArgumentError("The list of ids is missing.");
    if (ids.empty()) return std::nullopt;
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += kListSeparator;
        text += ToText(ids[i]);
    }
    return text;
}

List<Guid> DecodeGuidList(const Text& text) {
    List<Guid> ids;
    // Absent or blank text ends here with the empty list, the counterpart of the NULL written for
    // one.
    if (IsBlank(text)) return ids;
    std::string_view rest = *text;
    while (true) {
        std::size_t at = rest.find(kListSeparatorChar);
        // Without a further separator, at is npos and substr takes all that remains, so the last
        // part is handled before the return.
        std::string part = Trim(rest.substr(0, at));
        if (!part.empty())
            if (auto id = Guid::TryParse(part)) ids.push_back(*id);
        if (at == std::string_view::npos) return ids;
        rest.remove_prefix(at + 1);
    }
}

}  // namespace tavrel::core::storage
