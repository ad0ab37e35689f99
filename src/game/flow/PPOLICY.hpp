#pragma once

#include "engine/script.hpp"

namespace lumi {

// The privacy-policy notice: accepting it records "pppoliciy" = "donee" and closes it; its
// link opens the policy in the system browser. Once accepted it does not ask again.
class PPOLICY : public Cloneable<PPOLICY, Script> {
public:
    Ref<Object> ppgamobject;  // the notice panel

    static const OpTable& table();
    const OpTable& operations() const override { return table(); }

    void acceptedpp();
    void ppolicyonly();

protected:
    void created() override;
};

}  // namespace lumi
