#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mixer/tests/FakeMixer.h"

namespace {

using mixertest::FakeMixer;
using mixertest::MakeControl;

constexpr DWORD kVolume = 0x20;
constexpr DWORD kMute = 0x21;

// A client that records its calls in a shared log and can run an action inside one.
class Recorder : public CMixerClient {
public:
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void OnControlChange(DWORD controlId, DWORD flags) override {
        m_log.push_back(m_name + ":" + std::to_string(controlId) + "/" + std::to_string(flags));
        if (onChange)
            onChange();
    }
    void Exchange(BOOL) override {}
    BOOL Attach() override {
        m_log.push_back(m_name + ":attach " + std::to_string(m_dwControlID));
        return m_pMixer->Register(m_dwControlID, this);
    }
    std::function<void()> onChange;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class MixerClients : public ::testing::Test {
protected:
    FakeMixer mixer{{MakeControl(kVolume, MIXERCONTROL_CONTROLTYPE_VOLUME),
                     MakeControl(kMute, MIXERCONTROL_CONTROLTYPE_MUTE)}};
    std::vector<std::string> log;
    Recorder a{"a", log}, b{"b", log}, c{"c", log};
};

TEST_F(MixerClients, CalledInRegistrationOrderOncePerRegistration) {
    EXPECT_TRUE(mixer.Register(kVolume, &b));
    EXPECT_TRUE(mixer.Register(kVolume, &a));
    EXPECT_TRUE(mixer.Register(kVolume, &b));
    EXPECT_TRUE(mixer.Register(kMute, &c));
    EXPECT_TRUE(mixer.NotifyClients(kVolume, 0));
    EXPECT_TRUE(mixer.NotifyClients(kMute, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"b:32/0", "a:32/0", "b:32/0", "c:33/1"}));
}

TEST_F(MixerClients, NotifyWithoutClientsReportsZero) {
    EXPECT_FALSE(mixer.NotifyClients(kVolume, 0));  // empty registry
    mixer.Register(kMute, &a);
    EXPECT_FALSE(mixer.NotifyClients(kVolume, 0));  // no list for this id
    EXPECT_TRUE(log.empty());
}

TEST_F(MixerClients, UnregisterResults) {
    EXPECT_TRUE(mixer.Unregister(kVolume, &a));  // no list for the id at all
    mixer.Register(kVolume, &a);
    mixer.Register(kVolume, &a);
    EXPECT_FALSE(mixer.Unregister(kVolume, &b));  // not in the list: nothing changes
    EXPECT_EQ(mixer.GetClientCount(kVolume), 2u);
    EXPECT_TRUE(mixer.Unregister(kVolume, &a));  // removes the first of the two
    EXPECT_EQ(mixer.GetClientCount(kVolume), 1u);
    EXPECT_TRUE(mixer.Unregister(kVolume, &a));
    EXPECT_EQ(mixer.GetClientCount(kVolume), 0u);
    // The id is gone: a change now reaches nobody.
    EXPECT_FALSE(mixer.NotifyClients(kVolume, 0));
    EXPECT_TRUE(log.empty());
}

TEST_F(MixerClients, AClientUnregisteringItselfDoesNotStopTheOthers) {
    for (Recorder* r : {&a, &b, &c})
        mixer.Register(kVolume, r);
    b.onChange = [&] { mixer.Unregister(kVolume, &b); };
    EXPECT_TRUE(mixer.NotifyClients(kVolume, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:32/0", "b:32/0", "c:32/0"}));
    log.clear();
    mixer.NotifyClients(kVolume, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:32/0", "c:32/0"}));
}

TEST_F(MixerClients, TheLastClientUnregisteringItselfEndsTheWalk) {
    mixer.Register(kVolume, &a);
    a.onChange = [&] { mixer.Unregister(kVolume, &a); };
    EXPECT_TRUE(mixer.NotifyClients(kVolume, 0));
    EXPECT_EQ(mixer.GetClientCount(kVolume), 0u);
    EXPECT_FALSE(mixer.NotifyClients(kVolume, 0));
    EXPECT_EQ(log.size(), 1u);
}

// A client that removes the client after it (the entry the walk is about to visit) must not
// leave the walk on a freed entry; the removed client is not called.
TEST_F(MixerClients, AClientUnregisteringTheNextOneIsSafe) {
    for (Recorder* r : {&a, &b, &c})
        mixer.Register(kVolume, r);
    a.onChange = [&] { mixer.Unregister(kVolume, &b); };
    mixer.NotifyClients(kVolume, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:32/0", "c:32/0"}));
}

TEST_F(MixerClients, AClientUnregisteringEveryoneEndsTheWalk) {
    for (Recorder* r : {&a, &b, &c})
        mixer.Register(kVolume, r);
    a.onChange = [&] {
        for (Recorder* r : {&a, &b, &c})
            mixer.Unregister(kVolume, r);
        mixer.Register(kVolume, &c);  // a fresh list for the id: not part of this walk
    };
    mixer.NotifyClients(kVolume, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:32/0"}));
    EXPECT_EQ(mixer.GetClientCount(kVolume), 1u);
}

TEST_F(MixerClients, NestedNotificationsKeepTheirOwnPlace) {
    mixer.Register(kVolume, &a);
    mixer.Register(kVolume, &b);
    mixer.Register(kMute, &c);
    a.onChange = [&] {
        a.onChange = nullptr;
        mixer.NotifyClients(kVolume, 1);  // e.g. a client that writes its own control back
    };
    c.onChange = [&] { mixer.Unregister(kVolume, &b); };
    b.onChange = [&] { mixer.NotifyClients(kMute, 0); };
    mixer.NotifyClients(kVolume, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:32/0", "a:32/1", "b:32/1", "c:33/0"}));
}

TEST_F(MixerClients, BindLeavesThePreviousControlAndAttaches) {
    a.Bind(&mixer, 0xFFFF0000, kVolume);
    EXPECT_EQ(a.GetMixer(), &mixer);
    EXPECT_EQ(a.GetLineId(), 0xFFFF0000u);
    EXPECT_EQ(a.GetControlId(), kVolume);
    a.Bind(&mixer, 0xFFFF0000, kMute);
    EXPECT_EQ(mixer.GetClientCount(kVolume), 0u);
    EXPECT_EQ(mixer.GetClientCount(kMute), 1u);
    mixer.NotifyClients(kVolume, 0);
    mixer.NotifyClients(kMute, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a:attach 32", "a:attach 33", "a:33/0"}));
}

TEST_F(MixerClients, DestroyingTheMixerDoesNotCallClients) {
    {
        FakeMixer other{{MakeControl(kVolume, MIXERCONTROL_CONTROLTYPE_VOLUME)}};
        other.Register(kVolume, &a);
    }
    EXPECT_TRUE(log.empty());
}

}  // namespace
