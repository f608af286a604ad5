#pragma once
// One column table per entity: the stored column names, each with the member it maps to. The select list, the
// bound parameters of a save and the row reader all come from the one table, so a column is named once.
//
//   const ColumnTable<ServiceGroup>& GroupColumns() {
//       static const ColumnTable<ServiceGroup> table("ServiceGroup", {
//           Col<&ServiceGroup::Id>("Id"), Col<&ServiceGroup::Name>("Name"),
//           Col<&ServiceGroup::CreatedAt>("CreatedAt"), Col<&ServiceGroup::UpdatedAt>("UpdatedAt")});
//       return table;
//   }
//   ReadRows(c, GroupColumns().Select() + " ORDER BY rowid", {}, GroupColumns().Reader(), stop);
//   SaveStamped(GroupColumns(), group, stop);            // StoreBase: upsert and stamp in one transaction
//
// A member whose stored form is not the usual one for its type takes a column of its own bind and read
// functions (Column<E>{"Name", bind, read}). Readers go by the column's position in the table.
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/common/errors.h"
#include "core/storage/db/connection.h"
#include "core/storage/frames/row_writer.h"
#include "core/storage/text/enum_list.h"
#include "core/storage/text/value_text.h"

namespace tavrel::core::storage {

// ---- The stored form of each member type ----
namespace column_codec {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<List<T>> : std::true_type {};

template <class T>
db::Value Bind(const T& v) {
    if constexpr (std::is_same_v<T, Guid> || std::is_same_v<T, Instant> || std::is_same_v<T, Date>) {
        return db::Value(ToText(v));
    } else if constexpr (std::is_same_v<T, Optional<Guid>> || std::is_same_v<T, Optional<Instant>> ||
                         std::is_same_v<T, Optional<TimeOfDay>>) {
        return ToDbValue(ToText(v));
    } else if constexpr (std::is_same_v<T, TimeOfDay>) {
        return db::Value(FormatTime(v));
    } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, Bytes> ||
                         std::is_same_v<T, Optional<std::int32_t>> || std::is_same_v<T, Optional<double>> ||
                         std::is_same_v<T, Optional<Date>>) {
        return ToDbValue(v);
    } else if constexpr (IsList<T>::value) {
        static_assert(std::is_enum_v<typename T::value_type>, "only lists of codes have a stored form");
        return db::Value(EncodeEnumList(v));
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_integral_v<T> ||
                         std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return db::Value(v);
    } else {
        static_assert(sizeof(T) == 0, "no stored form for this member type");
    }
}

template <class T>
void Read(const db::Reader& r, int i, T& out) {
    if constexpr (std::is_same_v<T, Guid>) {
        out = ReadGuid(r, i);
    } else if constexpr (std::is_same_v<T, Optional<Guid>>) {
        out = ReadNullableGuid(r, i);
    } else if constexpr (std::is_same_v<T, Text>) {
        out = ReadNullableString(r, i);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = r.GetString(i);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        out = ReadNullableBlob(r, i);
    } else if constexpr (std::is_same_v<T, Instant>) {
        out = ReadDateTimeOffset(r, i);
    } else if constexpr (std::is_same_v<T, Optional<Instant>>) {
        out = ReadNullableDateTimeOffset(r, i);
    } else if constexpr (std::is_same_v<T, Date>) {
        out = ReadDateOnly(r, i);
    } else if constexpr (std::is_same_v<T, Optional<Date>>) {
        out = ReadNullableDateOnly(r, i);
    } else if constexpr (std::is_same_v<T, TimeOfDay>) {
        auto t = ReadNullableTimeOnly(r, i);
        if (!t) throw FormatError("A stored time of day is missing or unreadable.");
        out = *t;
    } else if constexpr (std::is_same_v<T, Optional<TimeOfDay>>) {
        out = ReadNullableTimeOnly(r, i);
    } else if constexpr (std::is_same_v<T, Optional<std::int32_t>>) {
        out = ReadNullableInt(r, i);
    } else if constexpr (std::is_same_v<T, Optional<double>>) {
        out = ReadNullableDouble(r, i);
    } else if constexpr (IsList<T>::value) {
        out = DecodeEnumList<typename T::value_type>(ReadNullableString(r, i));
    } else if constexpr (std::is_same_v<T, bool>) {
        out = ReadFlag(r, i);
    } else if constexpr (std::is_enum_v<T>) {
        out = ReadCode<T>(r, i);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        out = r.GetInt32(i);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out = r.GetInt64(i);
    } else if constexpr (std::is_same_v<T, double>) {
        out = r.GetDouble(i);
    } else {
        static_assert(sizeof(T) == 0, "no stored form for this member type");
    }
}

}  // namespace column_codec

// One stored column: its name, how the entity's value is bound and how it is read back.
template <class E>
struct Column {
    std::string_view Name;
    db::Value (*Bind)(const E&);
    void (*Read)(E&, const db::Reader&, int ordinal);
};

// The column of a member, in the member type's usual stored form.
template <auto Member>
auto Col(std::string_view name) {
    return [name]<class Entity, class T>(T Entity::*) {
        return Column<Entity>{
            name, [](const Entity& e) { return column_codec::Bind(e.*Member); },
            [](Entity& e, const db::Reader& r, int i) { column_codec::Read(r, i, e.*Member); }};
    }(Member);
}

template <class E>
class ColumnTable {
public:
    ColumnTable(std::string_view table, std::initializer_list<Column<E>> columns)
        : table_(table), columns_(columns) {
        select_ = "SELECT ";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            select_ += (i ? ", " : "") + db::QuoteIdentifier(columns_[i].Name);
            params_.push_back("@" + std::string(columns_[i].Name));
        }
        select_ += " FROM " + db::QuoteIdentifier(table_);
    }

    std::string_view Table() const { return table_; }
    const std::vector<Column<E>>& Columns() const { return columns_; }
    std::size_t Size() const { return columns_.size(); }
    // "SELECT <every column> FROM <table>"; a caller appends its WHERE and ORDER BY.
    const std::string& Select() const { return select_; }

    // Every column's value, named "@" + the column name.
    db::Params Params(const E& entity) const {
        db::Params out;
        out.reserve(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) out.emplace_back(params_[i], columns_[i].Bind(entity));
        return out;
    }

    // Saves the entity's row (UpsertRow's update, then insert) with the table's statements, built on first
    // use.
    void Upsert(db::Connection& connection, const E& entity, std::stop_token stop = {}) const {
        std::call_once(upsertOnce_, [&] {
            std::vector<std::string_view> names;
            names.reserve(columns_.size());
            for (const Column<E>& c : columns_) names.push_back(c.Name);
            upsert_.emplace(table_, names);
        });
        std::vector<db::Value> values;
        values.reserve(columns_.size());
        for (const Column<E>& c : columns_) values.push_back(c.Bind(entity));
        upsert_->Run(connection, values, stop);
    }

    // The entity of the row the reader stands on, its columns from `first` on in table order.
    E Read(const db::Reader& row, int first = 0) const {
        E e{};
        for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].Read(e, row, first + static_cast<int>(i));
        return e;
    }
    // Read as a function object for ReadRows and ReadFirst.
    auto Reader() const {
        return [this](const db::Reader& row) { return Read(row); };
    }

private:
    std::string table_;
    std::vector<Column<E>> columns_;
    std::vector<std::string> params_;
    std::string select_;
    mutable std::once_flag upsertOnce_;
    mutable std::optional<RowUpsert> upsert_;
};

}  // namespace tavrel::core::storage
