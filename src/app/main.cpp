/*
 * Exits with the parser's code when there is one, otherwise with Run's result.
 */
#include "app/app.h"
#include "platform/application/application.h"

int main(int argc, char** argv) {
  app::Options options;
  const std::optional<int> stop = app::ParseOptions(argc, argv, options);
  return engine::Application::MainReturns(stop ? *stop : app::Run(options));
}
