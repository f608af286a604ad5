#pragma once
// The schema migration: a fixed list of steps that brings tables created by older layouts up to the current
// columns. Nothing records its history; each step probes the column it would add and acts only when it is
// missing, so every start runs the whole list on a new, an old and an up-to-date database alike.
//
// Each step that changes anything (an added column with its follow-up statements, or a two-column move) runs
// in one transaction, so an interrupted start cannot leave a column added without its follow-ups.
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/db/connection.h"

namespace tavrel::core::storage {

struct MigrationStatement {
    std::string Sql;
    db::Params Params;
};

struct MigrationStep {
    enum class Kind {
        ProbeAndAdd,  // probe Column; when missing run Sql, then the follow-ups
        DoubleProbe,  // probe Column, then SecondColumn; when the first exists and the second not, run Sql
        Plain,        // run Sql at every pass
        ChosenLoop,   // for each missing name run its case's text, else the fallback, else fail
        BuiltLoop,    // for each missing name run Prefix + name + Suffix
    };
    Kind StepKind = Kind::Plain;
    std::string Table;
    std::string Column;
    std::string SecondColumn;
    std::string Sql;
    std::vector<MigrationStatement> FollowUps;
    std::vector<std::string> Names;
    std::vector<std::pair<std::string, std::string>> Cases;
    std::optional<std::string> Fallback;
    std::string Prefix;
    std::string Suffix;
};

struct MigrationStats {
    int Probes = 0;
    int Statements = 0;
};

// The message of the error for a name of a chosen list that has no statement; the name follows it directly.
inline constexpr std::string_view kUnmatchedColumnMessage = "The schema migration has no statement for the column ";

// The steps in their fixed order.
const std::vector<MigrationStep>& MigrationCatalogue();

// Runs the steps in order on the open connection, stopping at the first failure (which propagates unchanged;
// completed steps stay). Opens and closes nothing.
MigrationStats RunMigration(db::Connection& connection, std::span<const MigrationStep> steps,
                            std::stop_token stop = {});

}  // namespace tavrel::core::storage
