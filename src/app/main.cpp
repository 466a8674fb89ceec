#include "app/Application.h"
#include "app/Program.h"

int main(int argc, char** argv) {
  selvane::TApplication application(argc, argv);
  selvane::TProgram program;
  return program.Run();
}
