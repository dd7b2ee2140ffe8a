// The process entry: hands control to the toolkit's start-up, which calls Main.
#include "app/modMain.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    return platform::runApplication(argc, argv, modMain::Main);
}
