#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumi {

class Log;

// The preference store: the save file and the blackboard scripts talk through.
// Reads and writes hit an in-memory map; keys changed since the last commit are written
// to the backing SQLite file in one transaction by commit(), which the engine calls at the
// end of every frame that changed something, and on quit, pause and focus loss.
class Prefs {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    // An in-memory store (tests): commit() only clears the dirty set.
    explicit Prefs(Log& log);
    // A store backed by `file` (created when missing). Never throws. A damaged or foreign
    // file is kept as "<file>.damaged-N" with one log line, and what could be read of it
    // goes into a new file that replaces it in one rename. A file that can be read but not
    // written (read-only folder, full disk, another game process holding it) gives a store
    // with its values that runs without saving (persistent() is false, notSaving() says why;
    // its commit() only clears the dirty set), with one log line.
    static std::unique_ptr<Prefs> open(const std::filesystem::path& file, Log& log);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Absent keys read 0, 0.0 and "". A key stored with another type reads as absent and
    // costs one log line (once per key).
    std::int32_t getInt(std::string_view key) const;
    float getFloat(std::string_view key) const;
    std::string getString(std::string_view key) const;
    bool has(std::string_view key) const;

    // Writing an unchanged value (same type, same value) marks nothing dirty.
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool dirty() const { return !dirty_.empty(); }
    // Writes every dirty key in one transaction. A failed commit (full disk, lost file)
    // logs one line, keeps the values in memory and dirty, and is retried on the next call.
    void commit();

    bool persistent() const;  // backed by a file and able to write it
    // Why progress is not being saved, in the player's terms ("the disk is full"); empty
    // while saving works, and for a store that was never meant to have a file.
    const std::string& notSaving() const;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

private:
    struct Backend;
    Prefs(Log& log, std::unique_ptr<Backend> backend);
    template <typename T>
    void set(std::string_view key, T value);
    template <typename T>
    T get(std::string_view key) const;
    void warnMistyped(std::string_view key, const Value& value, std::string_view asType) const;
    const Value* find(std::string_view key) const;
    void addToIndex(std::string_view key, Value& value);
    void adopt(std::map<std::string, Value, std::less<>> values);

    // One entry of the hash index; an empty slot has no value.
    struct Slot {
        std::size_t hash = 0;
        std::string_view key;
        Value* value = nullptr;
    };

    Log& log_;
    std::unique_ptr<Backend> backend_;
    std::string notSaving_;
    std::map<std::string, Value, std::less<>> values_;
    // Open-addressing hash index into values_ for the many reads scripts make each frame
    // (the map alone costs a tree walk of string compares per read). Keys are never erased,
    // so its views and pointers stay valid. Power-of-two size, at most half full.
    std::vector<Slot> index_;
    std::size_t indexed_ = 0;
    std::set<std::string, std::less<>> dirty_;
    mutable std::set<std::string, std::less<>> typeWarned_;
};

}  // namespace lumi
