#include "app/widgets/message_room.h"

#include <QLabel>
#include <QSizePolicy>

#include <algorithm>

namespace tavrel::app::widgets {

void KeepRoomWhenHidden(QLabel* label) {
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
}

void KeepMessageRoom(QLabel* label, int lines, int width) {
    label->ensurePolished();  // a line of the message's font, once the sheet has styled the label
    int room = std::max(label->minimumHeight(), label->fontMetrics().lineSpacing() * lines);
    if (!label->text().isEmpty()) room = std::max(room, label->heightForWidth(std::max(1, width)));
    label->setMinimumHeight(room);
}

}  // namespace tavrel::app::widgets
