#pragma once
// A one-line plain-text label that cuts its text at the end with an ellipsis when it is too long for its width,
// and then shows the whole text as its tooltip; its accessible name is always the whole text.
#include <QLabel>

namespace tavrel::app::widgets {

class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Elide();
    QString full_;
};

}  // namespace tavrel::app::widgets
