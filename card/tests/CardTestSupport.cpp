/*
 * Gives each test a fresh simulated card. SetUp empties the registry store and resets the event
 * loop, environment, mixer faults and mixer drivers. It then reinstalls the default drivers and
 * puts the shared simulated driver back to the six-channel board with one interface, no clock and
 * an empty request log. Tests then pick a board or faults, open the card, and inspect the driver's
 * request log and the store.
 */
#include "card/tests/CardTestSupport.h"

#include <cstdlib>

#include "platform/dev/DeviceDriver.h"
#include "platform/mm/MixerDriver.h"
#include "platform/sys/Registry.h"
#include "platform/ui/EventLoop.h"
#include "sim/driver/SimStore.h"
#include "sim/mixer/MixerFaults.h"

namespace cardtest {

// Deletes the three top-level keys the store uses, together with everything below them.
void ClearStore() {
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM");
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE");
    SHDeleteKeyA(HKEY_CURRENT_USER, "Software");
}

void CardTest::SetUp() {
    qm::ui::EventLoop::Instance().Reset();
    ClearStore();
    unsetenv("QM_WINVER");
    setenv("QM_BOARD", "six", 1);
    qm::sim::ClearMixerFaults();
    qm::mm::ResetMixerDrivers();
    qm::dev::InstallDefaultDrivers();
    // Every driver setting is put back here, so nothing set by an earlier test carries over.
    driver = sim::driver::SharedDriver();
    driver->SetFaults({});
    driver->SetBoard(sim::driver::Board::Six);
    driver->SetInterfaceCount(1);
    driver->SetClock(nullptr);
    driver->ClearLog();
}

void CardTest::TearDown() {
    // The card is destroyed first, while the test's driver state and mixer drivers are still in
    // place.
    card.reset();
    driver->SetFaults({});
    qm::mm::ResetMixerDrivers();
    qm::ui::EventLoop::Instance().Reset();
    unsetenv("QM_WINVER");
    setenv("QM_BOARD", "six", 1);
}

void CardTest::UseBoard(sim::driver::Board board) {
    using sim::driver::Board;
    // Any board other than Six, Quad or Stereo is named "noinfo".
    setenv("QM_BOARD", board == Board::Six ? "six" : board == Board::Quad ? "quad" : board == Board::Stereo ? "stereo" : "noinfo", 1);
    // Reset after QM_BOARD changes, so no mixer driver set up for the old board stays in place.
    qm::mm::ResetMixerDrivers();
    driver->SetBoard(board);
}

void CardTest::Faults(const char* text) {
    sim::driver::Faults faults;
    std::string error;
    // On a parse failure ASSERT_TRUE returns at once, so the driver's faults stay as they were.
    ASSERT_TRUE(sim::driver::ParseFaults(text, faults, error)) << error;
    driver->SetFaults(faults);
}

bool CardTest::Open() {
    card = std::make_unique<CCardMixer>();
    return card->OpenCard(kDevice) != 0;
}

std::vector<sim::driver::LoggedRequest> CardTest::Requests() const { return driver->Log(); }

std::vector<DWORD> CardTest::PropertyRequests() const {
    std::vector<DWORD> ids;
    for (const auto& r : driver->Log())
        if (r.code == qm::dev::IOCTL_CARD_PROPERTY)
            ids.push_back(r.property);
    return ids;
}

void CardTest::ClearRequests() { driver->ClearLog(); }

bool CardTest::ReadNumber(const char* sub, const char* name, DWORD* value) {
    DWORD size = 0;
    *value = 0;
    // *value is zeroed first, so a failed read leaves 0. Success needs a value of exactly 4 bytes.
    return sim::driver::StoreRead(std::string(kService) + "\\" + sub, name, value, 4, &size) && size == 4;
}

void CardTest::WriteNumber(const char* sub, const char* name, DWORD value) {
    sim::driver::StoreWriteBinary(std::string(kService) + "\\" + sub, name, &value, 4);
}

std::string CardTest::ReadText(const std::string& key, const char* name) { return sim::driver::StoreText(key, name); }

bool CardTest::ValueExists(const std::string& key, const char* name) {
    BYTE data[1024];
    // A value counts as present when a read into a 1024-byte buffer succeeds.
    return sim::driver::StoreRead(key, name, data, sizeof data);
}

}  // namespace cardtest
