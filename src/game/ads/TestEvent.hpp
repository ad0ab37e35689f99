#pragma once

#include <string_view>

#include "engine/script.hpp"

namespace lumi {

// The fortune wheel's prize handlers: each sector's hit event is bound to one of them, and
// each pays its amount into "totalCash". The last three only log.
class TestEvent : public Cloneable<TestEvent, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void HitEvent_50() { pay(50); }
    void HitEvent_90() { pay(90); }
    void HitEvent_100() { pay(100); }
    void HitEvent_120() { pay(120); }
    void HitEvent_140() { pay(140); }
    void HitEvent_150() { pay(150); }
    void HitEvent_160() { pay(160); }
    void HitEvent_170() { pay(170); }
    void HitEvent_180() { pay(180); }
    void HitEvent_190() { pay(190); }
    void HitEvent_200() { pay(200); }
    void HitEvent_300() { pay(300); }
    void HitEvent_400() { pay(400); }
    void HitEvent_500() { pay(500); }
    void HitEvent_600() { pay(600); }
    void HitEvent_1000() { pay(1000); }
    void HitEvent_2500000() { note("HitEvent_2500000"); }
    void TestEvent_1() { note("TestEvent_1"); }
    void ResultEvent() { note("ResultEvent"); }

private:
    void pay(int amount);
    void note(std::string_view what);
};

}  // namespace lumi
