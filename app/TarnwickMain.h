#pragma once
// The application's entry: hands the process arguments to the platform's application main
// routine, which creates the delegate the user-interface resource names. When a service the
// application reaches is not installed, it says which on standard error and returns 1.

int TarnwickMain(int argc, char** argv);
