/*
 * Shows failed saves in a label and remembers when each was told, so that those still unread can
 * be gathered later. A failure goes from FailedSaves::Show through ShowFailureText to a filter
 * object attached to the label, which marks the label with a property and takes the mark off when
 * another text is about to be painted. Unread returns the failures in the form that
 * FailedSavesText joins into one message.
 */
#include "app/widgets/failed_saves.h"

#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <algorithm>

#include "app/widgets/announcement.h"

namespace tavrel::app::widgets {

namespace {

constexpr const char* kFailureProperty = "failure";

// A style sheet rule that selects by a property does not follow a change of it by itself;
// polishing the label anew applies it.
void Repolish(QLabel* line) {
    line->style()->unpolish(line);
    line->style()->polish(line);
    line->update();
}

// Drops the failure's colour once the line shows another text, before that text is drawn.
class FailureColour final : public QObject {
public:
    // The label owns the filter as its child, so the filter goes with it and the next failure
    // finds the same one.
    explicit FailureColour(QLabel* line) : QObject(line), line_(line) { line->installEventFilter(this); }
    void Show(const QString& text) {
        shown_ = text;
        line_->setText(text);
        if (!text.isEmpty()) line_->show();  // a line that hides while empty shows its failure
        if (!line_->property(kFailureProperty).toBool()) {
            line_->setProperty(kFailureProperty, true);
            Repolish(line_);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == line_ && event->type() == QEvent::Paint && line_->property(kFailureProperty).toBool() &&
            line_->text() != shown_) {
            // The mark goes first, so that the paint queued by Repolish passes through this
            // filter; the present one is dropped.
            line_->setProperty(kFailureProperty, false);
            Repolish(line_);
            return true;  // drawn again in the line's own colour
        }
        return false;
    }

private:
    QLabel* line_;
    QString shown_;
};

}  // namespace

void ShowFailureText(QLabel* line, const QString& text, Spoken spoken) {
    // By its type, not findChild's: without a meta-object of its own, findChild takes any child for it.
    FailureColour* colour = nullptr;
    for (QObject* child : line->children())
        if ((colour = dynamic_cast<FailureColour*>(child))) break;
    if (!colour) colour = new FailureColour(line);
    colour->Show(text);
    if (spoken == Spoken::Yes) Announce(line, text);
}

QString FailedSavesText(const std::vector<FailedSave>& failures) {
    QStringList reasons;
    std::vector<QStringList> leads;
    // reasons and leads share their indexes. Leads A and B failing for X, then C for Y, give X
    // with A and B under it, an empty line, then Y with C.
    for (const FailedSave& f : failures) {
        qsizetype at = reasons.indexOf(f.Reason);
        if (at < 0) {
            at = reasons.size();
            reasons.append(f.Reason);
            leads.emplace_back();
        }
        QStringList& under = leads[static_cast<std::size_t>(at)];
        if (!f.Lead.isEmpty() && !under.contains(f.Lead)) under.append(f.Lead);
    }
    QStringList paragraphs;
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        QString paragraph = reasons[i];
        for (const QString& lead : leads[static_cast<std::size_t>(i)])
            paragraph += QStringLiteral("\n\u2022 ") + lead;
        paragraphs.append(paragraph);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

void FailedSaves::Show(const QString& lead, const QString& reason, QLabel* where) {
    std::erase_if(told_, [](const Told& t) { return t.since.hasExpired(kReadingMs); });
    if (!where) where = status_;
    const QString text = lead.isEmpty() ? reason : lead + QStringLiteral(": ") + reason;
    Told t{{lead, reason}, text, where, {}};
    t.since.start();
    told_.push_back(std::move(t));
    ShowFailureText(where, text);
}

std::vector<FailedSave> FailedSaves::Unread() const {
    std::vector<FailedSave> unread;
    for (auto it = told_.begin(); it != told_.end(); ++it) {
        // Still shown: the latest failure told in its place, whose text stands there.
        const bool latest =
            std::none_of(it + 1, told_.end(), [&](const Told& t) { return t.where == it->where; });
        // With failures told in one line at 0 s and 3 s, a call at 6 s returns only the second; it
        // is still returned at 20 s if its text stands there.
        const bool shown = latest && it->where->text() == it->text;
        if (shown || !it->since.hasExpired(kReadingMs)) unread.push_back(it->failure);
    }
    return unread;
}

}  // namespace tavrel::app::widgets
