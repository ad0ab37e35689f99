/*
 * Sets the starting state of a pair of objects and then does nothing more; it has no operations,
 * and showing either one again is up to other code.
 */
#pragma once

#include "engine/ref.hpp"
#include "engine/script.hpp"

namespace lumi {

// Hides its two objects when created.
class Beforeaftercheck : public Cloneable<Beforeaftercheck, Script> {
public:
    Ref<Object> beforec;
    Ref<Object> afterc;

    static const OpTable& table() {
        static const OpTable t("Beforeaftercheck", {});
        return t;
    }
    const OpTable& operations() const override { return table(); }

protected:
    void created() override {
        // Either reference may be unset; the other object is still hidden.
        for (Object* o : {beforec.get(), afterc.get()})
            if (o) o->setShown(false);
    }
};

}  // namespace lumi
