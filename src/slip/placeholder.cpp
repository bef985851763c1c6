// folder library; see the other files
