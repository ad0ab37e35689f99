#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace lumi::test {

inline constexpr float kDt = 1.f / 60.f;

// A script that writes each notice into a shared journal as "label:event" and offers one
// operation per argument type. Hooks let a test act from inside the frame.
class Probe : public Cloneable<Probe, Script> {
public:
    using Hook = std::function<void(Probe&)>;

    Probe() = default;
    Probe(std::vector<std::string>* journal, std::string label)
        : label(std::move(label)), journal_(journal) {}

    const OpTable& operations() const override {
        static const OpTable table("Probe", {
                                                op("ping", &Probe::ping),
                                                op("alpha", &Probe::alpha),
                                                op("beta", &Probe::beta),
                                                op("gamma", &Probe::gamma),
                                                op("setInt", &Probe::setInt),
                                                op("setFloat", &Probe::setFloat),
                                                op("setText", &Probe::setText),
                                                op("setFlag", &Probe::setFlag),
                                                op("setPair", &Probe::setPair),
                                                op("tick", &Probe::tick),
                                            });
        return table;
    }

    void ping() { note("ping"); }
    void alpha() { note("alpha"); }
    void beta() { note("beta"); }
    void gamma() { note("gamma"); }
    void setInt(int v) {
        lastInt = v;
        note("int");
    }
    void setFloat(float v) {
        lastFloat = v;
        floats.push_back(v);
        note("float");
    }
    void setText(const std::string& v) {
        lastText = v;
        note("text");
    }
    void setFlag(bool v) {
        lastFlag = v;
        note("flag");
    }
    void setPair(const std::string& text, bool flag) {
        lastText = text;
        lastFlag = flag;
        note("pair");
    }
    // A routine: one "tick" now and one more on each of the next two frames.
    Routine tick() {
        for (int i = 0; i < 3; ++i) {
            note("tick");
            co_await nextFrame();
        }
    }
    // Not in the table.
    void unlisted() { note("unlisted"); }

    int count(std::string_view event) const {
        return static_cast<int>(std::count(mine_.list.begin(), mine_.list.end(), event));
    }

    std::string label;
    Ref<Object> target;
    Ref<Probe> buddy;
    int lastInt = 0;
    float lastFloat = 0.f;
    std::string lastText;
    bool lastFlag = false;
    std::vector<float> floats;
    Hook onCreated, onStarted, onFrame, onLateFrame, onDestroyed;

protected:
    void created() override { note("created", onCreated); }
    void started() override { note("started", onStarted); }
    void shown() override { note("shown"); }
    void hidden() override { note("hidden"); }
    void frame() override { note("frame", onFrame); }
    void lateFrame() override { note("late", onLateFrame); }
    void destroyed() override { note("destroyed", onDestroyed); }

private:
    void note(const std::string& event, const Hook& hook = {}) {
        mine_.list.push_back(event);
        if (journal_) journal_->push_back(label + ":" + event);
        if (!hook) return;
        const Hook copy = hook;  // a hook may clear itself
        copy(*this);
    }
    // A copy of a template starts with no events of its own.
    struct Own {
        std::vector<std::string> list;
        Own() = default;
        Own(const Own&) {}
        Own& operator=(const Own&) = delete;
    };
    std::vector<std::string>* journal_ = nullptr;
    Own mine_;
};

// An engine with a quiet log and an in-memory store, plus helpers to build and run scenes.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(quiet(log), nullptr) {}

    // Registers `builder` under `name` and makes it the live scene (one frame).
    void load(const std::string& name, SceneBuilder builder) {
        engine.registerScene(name, std::move(builder));
        engine.loadScene(name);
        engine.frame(kDt);
    }
    void frames(int count) { engine.runFrames(count, kDt); }
    Probe& probe(Object& o, std::string label) { return o.add<Probe>(&journal, std::move(label)); }
    // The journal's events of one label, in order.
    std::vector<std::string> events(const std::string& label) const {
        std::vector<std::string> out;
        for (const auto& e : journal)
            if (e.rfind(label + ":", 0) == 0) out.push_back(e.substr(label.size() + 1));
        return out;
    }
    // The journal without lifecycle notices: the operations that ran, in order.
    std::vector<std::string> calls() const {
        static const std::vector<std::string> notices = {
            ":created", ":started", ":shown", ":hidden", ":frame", ":late", ":destroyed"};
        std::vector<std::string> out;
        for (const auto& e : journal)
            if (std::none_of(notices.begin(), notices.end(),
                             [&](const std::string& n) { return e.ends_with(n); }))
                out.push_back(e);
        return out;
    }
    long frameNo() const { return const_cast<Engine&>(engine).clock().frameCount(); }

    // The journal outlives the engine: scripts still write to it when the engine shuts down.
    std::vector<std::string> journal;
    Log log;
    Engine engine;

private:
    static Log& quiet(Log& l) {
        l.setQuiet(true);
        return l;
    }
};

using Events = std::vector<std::string>;

}  // namespace lumi::test
