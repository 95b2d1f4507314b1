return "Hello from a packed project";
