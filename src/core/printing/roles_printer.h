#pragma once
// The ridedorudure's appointments: a fixed catalogue of role groups and roles, each role with its holder and
// up to two helpers as recorded in the role assignments.
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/repository.h"

namespace tavrel::core::printing {

class RidedorudureRolesPrinter final {
public:
    RidedorudureRolesPrinter() = delete;

    static constexpr std::string_view kTitle = "Ridedorudure roles";

    struct Role {
        std::string Key;    // the RoleKey of the assignment that records the holders
        std::string Title;  // empty for a custom role
        bool Custom = false;  // titled by the assignment's CustomTitle
        friend bool operator==(const Role&, const Role&) = default;
    };
    struct Group {
        std::string Icon;
        std::string Title;
        std::vector<Role> Roles;
        friend bool operator==(const Group&, const Group&) = default;
    };

    // The six groups in print order; built once.
    static const std::vector<Group>& Groups();

    // Reads all people, then all role assignments.
    static std::string BuildHtml(storage::IRidedorudureRepository& repository);
};

}  // namespace tavrel::core::printing
