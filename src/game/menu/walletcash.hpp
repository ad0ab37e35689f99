#pragma once

#include <string>

#include "engine/script.hpp"

namespace lumi {

// The wallet in the menu's top bar: "totalCash" on its own text, in groups of three digits.
class walletcash : public Cloneable<walletcash, Script> {
public:
    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    // 25000 reads "25,000"; -1500 reads "-1,500".
    static std::string grouped(int amount);

protected:
    void frame() override;
};

}  // namespace lumi
