#pragma once
// The database schema, in one place: every table with its columns and key. The table of a replicated entity
// is named by its entity-type text (the class name); its columns by the properties they hold. The schema
// script creates what is missing; the migration (migration.h) adds to tables of older layouts the columns
// they lack, with the declarations given here.
//
// Column declarations: a column that may be absent is nullable; a required text has no default, so a save
// that binds NULL fails; every other non-key column has a constant default, so the migration can add it to
// a table that already holds rows.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::core::storage {

struct ColumnDef {
    std::string_view Name;
    std::string_view Declaration;  // type and constraints, e.g. "INTEGER NOT NULL DEFAULT 0"
};

struct TableDef {
    std::string_view Name;
    std::vector<ColumnDef> Columns;
    std::vector<std::string_view> Key;  // the primary key, in order

    const ColumnDef* FindColumn(std::string_view column) const;
    bool IsKey(std::string_view column) const;
};

struct IndexDef {
    std::string_view Name;
    std::string_view Table;
    std::vector<std::string_view> Columns;
};

// The tables of the change records (sync states, tombstones, outbox entries, pull cursors).
inline constexpr std::string_view kSyncStateTable = "sync_state";
inline constexpr std::string_view kSyncTombstoneTable = "sync_tombstone";
inline constexpr std::string_view kSyncOutboxTable = "sync_outbox";
inline constexpr std::string_view kSyncCursorTable = "sync_cursor";

// The tables without an entity-type text: local rows and rows that travel inside their parent's document.
inline constexpr std::string_view kAssignmentSlotTable = "AssignmentSlot";
inline constexpr std::string_view kLifeAndMinistryPartTable = "LifeAndMinistryPart";
inline constexpr std::string_view kNoticeBoardAttachmentTable = "NoticeBoardAttachment";
inline constexpr std::string_view kDeviceTable = "Device";
inline constexpr std::string_view kRidedorudureSharingConfigTable = "RidedorudureSharingConfig";

const std::vector<TableDef>& SchemaTables();
const std::vector<IndexDef>& SchemaIndexes();
// ArgumentError for a table the schema does not have.
const TableDef& SchemaTable(std::string_view name);

// CREATE TABLE / CREATE INDEX ... IF NOT EXISTS for the whole schema, one statement after another.
const std::string& SchemaScript();
// The CREATE TABLE statement of one table (without IF NOT EXISTS), with the given columns left out.
std::string CreateTableSql(const TableDef& table, std::span<const std::string_view> omit = {});
// ALTER TABLE ... ADD COLUMN with the column's declaration from the schema.
std::string AddColumnSql(std::string_view table, std::string_view column);

}  // namespace tavrel::core::storage
