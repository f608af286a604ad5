#pragma once
// Texts a stored row cannot do without (a title, a file name, a device id): the save refuses an absent one
// before any statement runs, and the reader fails on a NULL instead of inventing a value.
#include <string_view>

#include "core/common/errors.h"
#include "core/common/types.h"
#include "core/storage/frames/column_table.h"

namespace tavrel::core::storage {

// InvalidOperationError with the message when the text is absent; an empty text is a value.
inline void RequireText(const Text& text, std::string_view message) {
    if (!text) throw InvalidOperationError(std::string(message));
}

// The column of a required text: bound as the text itself (an absent one stays unset, which the statement
// refuses), read without a NULL guard.
template <auto Member>
auto RequiredTextCol(std::string_view name) {
    return [name]<class Entity>(Text Entity::*) {
        return Column<Entity>{name, [](const Entity& e) { return db::Value(e.*Member); },
                              [](Entity& e, const db::Reader& r, int i) { e.*Member = r.GetString(i); }};
    }(Member);
}

}  // namespace tavrel::core::storage
