#pragma once
// The room of a form's message label, kept while the label is hidden, so that a message coming or going moves
// nothing under the pointer.
class QLabel;

namespace tavrel::app::widgets {

// The label keeps its size while hidden.
void KeepRoomWhenHidden(QLabel* label);

// Makes the label at least `lines` lines of its font tall, and tall enough for its text at `width` when it has
// one; the room only grows.
void KeepMessageRoom(QLabel* label, int lines, int width);

}  // namespace tavrel::app::widgets
