#include "core/storage/stores/message_templates_store.h"

#include "core/storage/frames/required_text.h"

namespace tavrel::core::storage {
namespace {

using entities::MessageTemplate;

// Subject and body are required on saving; older rows may hold NULL there, read as the empty text.
template <Text MessageTemplate::*Member>
Column<MessageTemplate> EmptyIfNullCol(std::string_view name) {
    return {name, [](const MessageTemplate& t) { return db::Value(t.*Member); },
            [](MessageTemplate& t, const db::Reader& r, int i) {
                t.*Member = r.IsNull(i) ? std::string() : r.GetString(i);
            }};
}

const ColumnTable<MessageTemplate>& Columns() {
    static const ColumnTable<MessageTemplate> table(
        "MessageTemplate",
        {Col<&MessageTemplate::Id>("Id"), RequiredTextCol<&MessageTemplate::Name>("Name"),
         EmptyIfNullCol<&MessageTemplate::Subject>("Subject"), EmptyIfNullCol<&MessageTemplate::Body>("Body"),
         Col<&MessageTemplate::SortOrder>("SortOrder"), Col<&MessageTemplate::UpdatedAt>("UpdatedAt"),
         Col<&MessageTemplate::UpdatedBy>("UpdatedBy")});
    return table;
}

}  // namespace

std::vector<MessageTemplate> MessageTemplatesStore::GetAllMessageTemplates(std::stop_token stop) {
    return Read(stop, [&](db::Connection& c) {
        return ReadRows(c, Columns().Select() + " ORDER BY rowid", {}, Columns().Reader(), stop);
    });
}

void MessageTemplatesStore::SaveMessageTemplate(const MessageTemplate& messageTemplate, std::stop_token stop) {
    RequireText(messageTemplate.Name, "A message template needs a name.");
    RequireText(messageTemplate.Subject, "A message template needs a subject, empty or not.");
    RequireText(messageTemplate.Body, "A message template needs a body, empty or not.");
    SaveStamped(Columns(), messageTemplate, stop);
}

void MessageTemplatesStore::DeleteMessageTemplate(const Guid& id, std::stop_token stop) {
    DeleteStamped(Columns().Table(), {{"@Id", ToText(id)}}, ToText(id), stop);
}

}  // namespace tavrel::core::storage
