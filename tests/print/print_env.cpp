// No test of this binary may open the real printer dialog: a test that reaches the dialog
// without a fake printer fails instead of waiting for a window nobody can answer.
#include <gtest/gtest.h>

#include "platform/printer_access.h"
#include "platform/printer_access_fake.h"

namespace {

class PrintEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        printer::setSetupDialogHandler([](PrinterAccess& p) {
            if (auto* f = dynamic_cast<FakePrinter*>(&p)) return f->ShowSetupDialog();
            ADD_FAILURE() << "the real printer set-up dialog was reached";
            return false;
        });
    }
};

const auto* env = ::testing::AddGlobalTestEnvironment(new PrintEnvironment);

}  // namespace
