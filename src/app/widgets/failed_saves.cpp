#include "app/widgets/failed_saves.h"

#include <QLabel>
#include <algorithm>

namespace tavrel::app::widgets {

void FailedSaves::Show(const QString& text) {
    std::erase_if(told_, [](const Told& t) { return t.since.hasExpired(kReadingMs); });
    Told t{text, {}};
    t.since.start();
    told_.push_back(std::move(t));
    status_->setText(text);
}

QStringList FailedSaves::Unread() const {
    QStringList unread;
    for (std::size_t i = 0; i < told_.size(); ++i) {
        const bool shown = i + 1 == told_.size() && status_->text() == told_[i].text;
        if (shown || !told_[i].since.hasExpired(kReadingMs)) unread.append(told_[i].text);
    }
    return unread;
}

}  // namespace tavrel::app::widgets
