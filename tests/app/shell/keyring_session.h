#pragma once
// Set by the test main when a private keyring answers on the session bus.
namespace tavrel::test {
extern bool gKeyringSession;
}
