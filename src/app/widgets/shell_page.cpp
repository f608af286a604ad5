#include "app/widgets/shell_page.h"

#include <utility>

#include "app/widgets/failed_saves.h"
#include "app/widgets/serial_work.h"

namespace tavrel::app::widgets {

void StopWorkForClose(SerialWork& work, const FailedSaves& failed,
                      std::function<void(QStringList failures)> ended) {
    work.StopAll();  // long work that takes its token ends early; the saves, which take none, run whole
    work.WhenIdle([&failed, ended = std::move(ended)] { ended(failed.Unread()); });
}

}  // namespace tavrel::app::widgets
