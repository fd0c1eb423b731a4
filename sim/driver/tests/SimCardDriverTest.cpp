// The simulated card driver through the device functions, as the card object reaches it.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dev/DeviceDriver.h"
#include "platform/dev/DriverRequests.h"
#include "platform/sys/Registry.h"
#include "sim/driver/SimCardDriver.h"
#include "sim/driver/SimStore.h"

namespace {

using namespace qm::dev;
using namespace sim::driver;

const std::string kEq = std::string(kServiceKey) + "\\Algorithms\\Equalization\\48000";

class SimDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM");
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE");
        InstallDefaultDrivers();
        driver = SharedDriver();
        driver->SetFaults({});
        driver->SetBoard(Board::Six);
        driver->SetInterfaceCount(1);
        driver->SetClock(nullptr);
        driver->ClearLog();
        device = CreateFileA(SimCardDriver::InterfacePath(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(device, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { CloseHandle(device); }

    DWORD Property(DWORD id, DWORD a1 = 0, DWORD a2 = 0, DWORD a3 = 0, DWORD a4 = 0) {
        PropertyRequest r;
        r.property = id;
        r.arg[0] = a1;
        r.arg[1] = a2;
        r.arg[2] = a3;
        r.arg[3] = a4;
        DWORD status = kStatusPending, returned = 0;
        DeviceIoControl(device, IOCTL_CARD_PROPERTY, &r, sizeof r, &status, 4, &returned, nullptr);
        return status;
    }
    // Reads the two S/PDIF input status words; the request's status in the result.
    DWORD InputStatus(DWORD& word, DWORD& word2) {
        PropertyRequest r;
        r.property = PROP_SPDIF_IN_STATUS;
        r.arg[0] = ROUTE_DIGITAL_IN;
        r.arg[1] = ROUTE_DIGITAL_MIX;
        RequestBuffer b(r);
        DWORD o1 = b.AppendDword(0xDEAD), o2 = b.AppendDword(0xBEEF);
        b.As<PropertyRequest>().arg[2] = o1;
        b.As<PropertyRequest>().arg[3] = o2;
        DWORD status = kStatusPending, returned = 0;
        DeviceIoControl(device, IOCTL_CARD_PROPERTY, b.Data(), b.Size(), &status, 4, &returned, nullptr);
        word = b.DwordAt(o1);
        word2 = b.DwordAt(o2);
        return status;
    }
    std::vector<DWORD> Levels(DWORD count) {
        PropertyRequest r;
        r.property = PROP_EQ_LEVELS;
        r.arg[1] = count * 4;
        RequestBuffer b(r);
        std::vector<DWORD> zeros(count);
        DWORD offset = b.Append(zeros.data(), count * 4);
        b.As<PropertyRequest>().arg[0] = offset;
        DWORD status = kStatusPending, returned = 0;
        DeviceIoControl(device, IOCTL_CARD_PROPERTY, b.Data(), b.Size(), &status, 4, &returned, nullptr);
        EXPECT_EQ(status, kStatusDone);
        std::vector<DWORD> levels(count);
        std::memcpy(levels.data(), b.At(offset), count * 4);
        return levels;
    }

    std::shared_ptr<SimCardDriver> driver;
    HANDLE device = INVALID_HANDLE_VALUE;
};

TEST_F(SimDriverTest, FirstUseInstallsTheDriversRegistryDefaults) {
    EXPECT_EQ(StoreDword(kEq, "MaxNoOfBands", 0), 10u);
    EXPECT_EQ(StoreDword(kEq, "CurrentNoOfBands", 0), 10u);
    for (const char* folder : {"2-Bands", "5-Bands", "10-Bands"}) {
        const std::string current = kEq + "\\" + folder + "\\CurrentSet";
        DWORD n = folder[0] == '2' ? 2 : folder[0] == '5' ? 5 : 10;
        EXPECT_EQ(StoreBinary(current, "GainTable").size(), n) << folder;
        EXPECT_EQ(StoreBinary(current, "FrequencyTable").size(), 2 * n) << folder;
        EXPECT_EQ(StoreBinary(current, "BandwidthTable").size(), 2 * n) << folder;
        EXPECT_EQ(StoreText(current, "Name"), "Flat");
        EXPECT_TRUE(StoreKeyExists(kEq + "\\" + folder + "\\Rock") || folder[0] == '2') << folder;
    }
    const std::string positioning = std::string(kServiceKey) + "\\Algorithms\\Source Positioning";
    EXPECT_EQ(StoreBinary(positioning + "\\CurrentScheme", "BalanceTable"), std::vector<BYTE>(19, 0x40));
    EXPECT_TRUE(StoreKeyExists(positioning + "\\Stage"));
    EXPECT_FALSE(StoreText("SYSTEM\\CurrentControlSet\\Services\\rezado\\Enum", "0").empty());
}

TEST_F(SimDriverTest, OnlyRequestsItCarriesOutClearTheStatusWord) {
    EXPECT_EQ(Property(PROP_EQ_ON), kStatusDone);
    EXPECT_EQ(driver->StateValue("EqualizerOn", 0), 1u);
    EXPECT_EQ(Property(0x99999), kStatusPending);  // unknown property
    EXPECT_EQ(Property(PROP_AEC_MODE, 3), kStatusPending);
    EXPECT_EQ(Property(PROP_SOURCE_POSITION, 19, 0, 0), kStatusPending);

    Faults faults;
    faults.properties = {PROP_EQ_OFF};
    driver->SetFaults(faults);
    EXPECT_EQ(Property(PROP_EQ_OFF), kStatusPending);
    EXPECT_EQ(driver->StateValue("EqualizerOn", 0), 1u);
    faults.codes = {IOCTL_CARD_PROPERTY};
    driver->SetFaults(faults);
    EXPECT_EQ(Property(PROP_EQ_ON), kStatusPending);

    // A record whose size word is wrong is not taken.
    driver->SetFaults({});
    PropertyRequest r;
    r.size = 20;
    r.property = PROP_EQ_OFF;
    DWORD status = kStatusPending, returned = 0;
    DeviceIoControl(device, IOCTL_CARD_PROPERTY, &r, sizeof r, &status, 4, &returned, nullptr);
    EXPECT_EQ(status, kStatusPending);
}

TEST_F(SimDriverTest, RegistryWritesAreStoredBeforeTheRequestReturns) {
    RegistryWriteRequest record;
    record.kind = REGWRITE_TEXT;
    record.dataSize = 6;
    RequestBuffer b(record);
    DWORD key = b.AppendText("SYSTEM\\Test\\Deep");
    DWORD name = b.AppendText("DriverKey");
    DWORD data = b.AppendText("hello");
    b.As<RegistryWriteRequest>().keyPath = key;
    b.As<RegistryWriteRequest>().valueName = name;
    b.As<RegistryWriteRequest>().data = data;
    DWORD out = 0, returned = 0;
    DeviceIoControl(device, IOCTL_CARD_REGISTRY_WRITE, b.Data(), b.Size(), &out, 4, &returned, nullptr);
    EXPECT_EQ(StoreText("SYSTEM\\Test\\Deep", "DriverKey"), "hello");

    // A data offset reaching past the buffer is refused and writes nothing.
    b.As<RegistryWriteRequest>().valueName = b.AppendText("Other");
    b.As<RegistryWriteRequest>().data = b.Size() - 2;
    DeviceIoControl(device, IOCTL_CARD_REGISTRY_WRITE, b.Data(), b.Size(), &out, 4, &returned, nullptr);
    EXPECT_EQ(StoreText("SYSTEM\\Test\\Deep", "Other"), "");
    // An offset inside the fixed fields is refused too.
    b.As<RegistryWriteRequest>().data = 4;
    b.As<RegistryWriteRequest>().dataSize = 4;
    DeviceIoControl(device, IOCTL_CARD_REGISTRY_WRITE, b.Data(), b.Size(), &out, 4, &returned, nullptr);
    EXPECT_EQ(StoreText("SYSTEM\\Test\\Deep", "Other"), "");
}

TEST_F(SimDriverTest, BoardInformationFollowsTheProfile) {
    struct Case {
        Board board;
        bool failStep1, failStep2;
        DWORD step1, step2, quad, six;
    };
    const Case cases[] = {
        {Board::Six, false, false, kStatusDone, kStatusDone, 1, 1},
        {Board::Quad, false, false, kStatusDone, kStatusDone, 1, 0},
        {Board::Stereo, false, false, kStatusDone, kStatusDone, 0, 0},
        {Board::NoInfo, false, false, kStatusPending, kStatusPending, 0, 0},
        {Board::Six, true, false, kStatusPending, kStatusPending, 0, 0},
        {Board::Six, false, true, kStatusDone, kStatusPending, 0, 0},
    };
    for (const Case& c : cases) {
        driver->SetBoard(c.board);
        Faults f;
        f.boardInfo1 = c.failStep1;
        f.boardInfo2 = c.failStep2;
        driver->SetFaults(f);
        BoardInfoQuery q;
        DWORD status = kStatusPending, returned = 0;
        DeviceIoControl(device, IOCTL_CARD_BOARD_INFO_1, &q, sizeof q, &status, 4, &returned, nullptr);
        EXPECT_EQ(status, c.step1);
        BoardInfoRecord info;
        info.key = q.answer;
        DWORD status2 = kStatusPending;
        DeviceIoControl(device, IOCTL_CARD_BOARD_INFO_2, &info, kBoardInfoInputSize, &status2, 4, &returned, nullptr);
        EXPECT_EQ(status2, c.step2);
        EXPECT_EQ(info.quadCapable, c.quad);
        EXPECT_EQ(info.sixChannelCapable, c.six);
    }
}

TEST_F(SimDriverTest, DigitalInputReportsTheSignalWhileARouteListens) {
    DWORD word = 0, word2 = 0;
    driver->SetInputSignal(48000, true, true);
    ASSERT_EQ(InputStatus(word, word2), kStatusDone);
    EXPECT_EQ(word, 0u) << "no route, no sensing: nothing arrives";
    ASSERT_EQ(Property(PROP_SPDIF_CONNECT, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_MIX), kStatusDone);
    ASSERT_EQ(InputStatus(word, word2), kStatusDone);
    EXPECT_EQ(word, SPDIF_IN_VALID | SPDIF_IN_COPYRIGHT | SPDIF_IN_PREEMPHASIS | (48000u << 12));
    driver->SetInputSignal(44100, false, false);
    InputStatus(word, word2);
    EXPECT_EQ(word, SPDIF_IN_VALID | (44100u << 12));
    driver->SetInputSignal(0, false, false);
    InputStatus(word, word2);
    EXPECT_EQ(word, 0u);
    // A status word that would lie outside the request is refused.
    PropertyRequest r;
    r.property = PROP_SPDIF_IN_STATUS;
    r.arg[0] = ROUTE_DIGITAL_IN;
    r.arg[1] = ROUTE_DIGITAL_MIX;
    r.arg[2] = 24;
    r.arg[3] = 4000;
    RequestBuffer b(r);
    b.AppendDword(0);
    DWORD status = kStatusPending, returned = 0;
    DeviceIoControl(device, IOCTL_CARD_PROPERTY, b.Data(), b.Size(), &status, 4, &returned, nullptr);
    EXPECT_EQ(status, kStatusPending);
}

TEST_F(SimDriverTest, OutputRoutesCanBeRefusedBySource) {
    Faults f;
    f.routeSources = {ROUTE_DIGITAL_IN};
    driver->SetFaults(f);
    EXPECT_EQ(Property(PROP_SPDIF_CONNECT, ROUTE_DIGITAL_IN, ROUTE_DIGITAL_OUT), kStatusPending);
    EXPECT_EQ(Property(PROP_SPDIF_CONNECT, ROUTE_MAIN_CHANNELS, ROUTE_DIGITAL_OUT), kStatusDone);
    EXPECT_EQ(driver->StateValue("OutputRoute", 0), ROUTE_MAIN_CHANNELS);
    EXPECT_EQ(Property(PROP_SPDIF_DISCONNECT, ROUTE_MAIN_CHANNELS, ROUTE_DIGITAL_OUT), kStatusDone);
    EXPECT_EQ(driver->StateValue("OutputRoute", 9), 0u);
}

TEST_F(SimDriverTest, BandLevelsMoveWithTimeAndFollowTheGains) {
    double now = 1.25;
    driver->SetClock([&] { return now; });
    ASSERT_EQ(Property(PROP_EQ_ON), kStatusDone);
    const std::string current = kEq + "\\10-Bands\\CurrentSet";
    signed char gains[10] = {0, 0, 0, 10, 0, 0, 0, 0, 0, 0};
    StoreWriteBinary(current, "GainTable", gains, 10);
    ASSERT_EQ(Property(PROP_EQ_RELOAD), kStatusDone);
    std::vector<DWORD> boosted = Levels(10);
    gains[3] = -10;
    StoreWriteBinary(current, "GainTable", gains, 10);
    ASSERT_EQ(Property(PROP_EQ_RELOAD), kStatusDone);
    std::vector<DWORD> cut = Levels(10);
    EXPECT_GT(boosted[3], cut[3] * 5) << "+10 dB against -10 dB is a factor of ten";
    EXPECT_EQ(boosted[2], cut[2]);
    for (DWORD level : boosted)
        EXPECT_LE(level, 32767u);
    now = 2.0;
    EXPECT_NE(Levels(10), cut) << "the programme moves";

    // Without a current set there is nothing to reload.
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, current.c_str());
    EXPECT_EQ(Property(PROP_EQ_RELOAD), kStatusPending);
}

TEST_F(SimDriverTest, SynthesizerProbeAndVoiceLimits) {
    auto synth = [&](DWORD code, SynthRequest& r) {
        DWORD status = kStatusPending, returned = 0;
        DeviceIoControl(device, code, &r, sizeof r, &status, 4, &returned, nullptr);
        return status;
    };
    SynthRequest probe;
    probe.property = SYNTH_PROBE;
    EXPECT_EQ(synth(IOCTL_CARD_SYNTH_PROBE, probe), kStatusDone);
    SynthRequest write;
    write.property = SYNTH_VOICES_CLASSIC;
    write.valueA = 16;
    write.valueB = 40;
    EXPECT_EQ(synth(IOCTL_CARD_SYNTH_WRITE, write), kStatusDone);
    SynthRequest read;
    read.property = SYNTH_VOICES_CLASSIC;
    EXPECT_EQ(synth(IOCTL_CARD_SYNTH_READ, read), kStatusDone);
    EXPECT_EQ(read.valueA, 16u);
    EXPECT_EQ(read.valueB, 40u);
    Faults f;
    f.properties = {SYNTH_PROBE};
    driver->SetFaults(f);
    EXPECT_EQ(synth(IOCTL_CARD_SYNTH_PROBE, probe), kStatusPending);
}

TEST_F(SimDriverTest, WithheldInterfaceAndRefusedOpen) {
    Faults f;
    f.noInterface = true;
    driver->SetFaults(f);
    EXPECT_TRUE(driver->InterfacePaths(kCardInterfaceClass).empty());
    f = {};
    f.noOpen = true;
    driver->SetFaults(f);
    EXPECT_EQ(driver->InterfacePaths(kCardInterfaceClass).size(), 1u);
    EXPECT_EQ(CreateFileA(SimCardDriver::InterfacePath(0).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST(SimDriverFaults, ParsesItsItemsAndLeavesOthers) {
    Faults f;
    std::string error;
    ASSERT_TRUE(ParseFaults("na:Wave,ioctl:0x1D202F,prop:196608,route:3,boardinfo:2,nointerface,mmfail:mixerOpen", f,
                            error))
        << error;
    EXPECT_EQ(f.codes, (std::set<DWORD>{0x1D202F}));
    EXPECT_EQ(f.properties, (std::set<DWORD>{0x30000}));
    EXPECT_EQ(f.routeSources, (std::set<DWORD>{3}));
    EXPECT_FALSE(f.boardInfo1);
    EXPECT_TRUE(f.boardInfo2);
    EXPECT_TRUE(f.noInterface);
    EXPECT_FALSE(f.noOpen);

    const char* bad[] = {"ioctl:", "prop:12x", "boardinfo:3", "route:-1", "ioctl:0x100000000"};
    for (const char* text : bad) {
        Faults g;
        EXPECT_FALSE(ParseFaults(text, g, error)) << text;
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

}  // namespace
