#pragma once
// The application's entry: hands the process arguments to the platform's application main
// routine, which creates the delegate the user-interface resource names.

int TarnwickMain(int argc, char** argv);
