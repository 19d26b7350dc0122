#pragma once

#include <QValidator>

#include "platform/rtl/sysutils.h"

// An edit box's validator that turns every typed or pasted letter into a capital.
class TValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = rtl::AnsiUpperCase(texto);
        return Acceptable;
    }
};
