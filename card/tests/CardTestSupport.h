#pragma once
// A fresh simulated card for each test: an empty registry store, the driver and the mixer in
// their default state (six-channel board unless a test picks another), no faults.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card/CardMixer.h"
#include "sim/driver/SimCardDriver.h"

namespace cardtest {

constexpr const char* kDevice = "Quelmark DA461z Audio";
constexpr const char* kService = "SYSTEM\\CurrentControlSet\\Services\\vizozez\\DA461z";

class CardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the simulated card on another board profile (driver and mixer layout).
    void UseBoard(sim::driver::Board board);
    // Refuses requests as QM_SIM_FAULTS would (the driver's items only).
    void Faults(const char* text);
    // Constructs and opens the card object; false when OpenCard fails.
    bool Open();

    // Property ids of the property requests since the last ClearRequests, in order.
    std::vector<DWORD> PropertyRequests() const;
    // Every request with its code, property and arguments.
    std::vector<sim::driver::LoggedRequest> Requests() const;
    void ClearRequests();

public:
    // Registry values below HKEY_LOCAL_MACHINE\<kService>\<sub> (4-byte numbers of any type).
    static bool ReadNumber(const char* sub, const char* name, DWORD* value);
    static void WriteNumber(const char* sub, const char* name, DWORD value);
    static std::string ReadText(const std::string& key, const char* name);
    static bool ValueExists(const std::string& key, const char* name);

protected:

    std::shared_ptr<sim::driver::SimCardDriver> driver;
    std::unique_ptr<CCardMixer> card;
};

// Empties the registry store (both machine roots the card uses and the user's).
void ClearStore();

}  // namespace cardtest
