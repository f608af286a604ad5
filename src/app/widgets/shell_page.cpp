#include "app/widgets/shell_page.h"

#include <utility>

#include "app/widgets/failed_saves.h"
#include "app/widgets/serial_work.h"

namespace tavrel::app::widgets {

void StopWorkForClose(SerialWork& work, const FailedSaves& failed,
                      std::function<void(std::vector<FailedSave> failures)> ended, std::stop_token end) {
    work.EndWhen(std::move(end));
    work.StopAll();  // long work ends early; the saves run whole, unless the close stops waiting for them
    work.WhenIdle([&failed, ended = std::move(ended)] { ended(failed.Unread()); });
}

}  // namespace tavrel::app::widgets
